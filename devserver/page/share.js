// The share page of the development community. It talks to the host application only through page
// notifications: the name, "=" and the percent-encoded JSON payload, handed whole to the host's binding
// window.korHostNotify(text). The host answers through uploadDone(mediaId, communityId, contentType).
(function () {
  'use strict';

  // Exactly the characters the host decodes. One pass over the text gives the same result as
  // replacing "%" first and then each other character in turn: the "%" written for a code is never
  // encoded again.
  var ENCODED = /[%:\/\[\],<>^\\{}|" ]/g;

  function percentEncode(text) {
    return text.replace(ENCODED, function (c) {
      return '%' + c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0');
    });
  }

  // The host decodes its sequences one after the other, "%25" first, so a value holding "%3A" would
  // come back as ":". A "%" can only stand inside a JSON string, where the escape \u0025 means the
  // same; written that way, the payload holds no "%" of its own and every value arrives unchanged.
  function payloadText(payload) {
    return JSON.stringify(payload).replace(/%/g, '\\u0025');
  }

  function notificationText(name, payload) {
    return name + '=' + percentEncode(payloadText(payload));
  }

  function hostBinding() {
    return typeof window.korHostNotify === 'function' ? window.korHostNotify : null;
  }

  function notify(name, payload) {
    var binding = hostBinding();
    if (!binding) return false;
    binding(notificationText(name, payload));
    if (page) page.unhandled += 1;
    return true;
  }

  var page = null;  // filled once the document is there

  function element(id) { return document.getElementById(id); }

  function readShareData() {
    var block = element('share-data');
    try {
      var data = JSON.parse(block ? block.textContent : '');
      return data && typeof data === 'object' ? data : null;
    } catch (e) {
      return null;
    }
  }

  function addOptions(select, entries) {
    entries.forEach(function (entry) {
      var option = document.createElement('option');
      option.value = entry.value;
      option.textContent = entry.label;
      if (entry.selected) option.selected = true;
      select.appendChild(option);
    });
  }

  function showStatus(kind, text, link) {
    var status = element('status');
    status.className = kind;
    status.textContent = text;
    if (link) {
      var anchor = document.createElement('a');
      anchor.id = 'media-link';
      anchor.href = link.href;
      anchor.target = '_blank';
      anchor.rel = 'noopener';
      anchor.textContent = link.text;
      status.appendChild(document.createTextNode(' '));
      status.appendChild(anchor);
    }
  }

  // While busy the picks and Share wait; Cancel always lets the person leave.
  function setBusy(busy) {
    page.busy = busy;
    var usable = page.host && !busy;
    ['platform-instance', 'community', 'content-type'].forEach(function (id) { element(id).disabled = !usable; });
    element('share').disabled = !usable || !page.complete;
    element('share').textContent = page.tried && page.complete ? 'Share again' : 'Share';
    element('cancel').disabled = !page.host;
  }

  // The host calls the page back only when it uploaded something: after a sign-in that failed or
  // was given up, or a refused file, it says nothing through the page's own calls. Its panel tells
  // the page, with the event "korhostnotificationhandled", each time it is done with a
  // notification; once it is done with StartUpload without having called uploadDone, that share
  // ended without an upload and the person may share again. Never before: an upload slower than
  // any wait would otherwise be sent twice. While the page waits the person may always cancel.
  function notificationHandled() {
    if (!page) return;
    page.unhandled = Math.max(0, page.unhandled - 1);
    if (!page.busy || !page.waiting || page.unhandled > 0) return;
    page.waiting = false;
    setBusy(false);
    element('share').focus();
    showStatus('waiting', 'The host ended that share without uploading it; it told you why. Share again, or cancel.');
  }

  function communityName(id) {
    var found = page.data.communities.find(function (c) { return c.id === id; });
    return found && found.name ? found.name : id;
  }

  function startUpload(event) {
    event.preventDefault();
    if (page.busy || !page.complete) return;
    var payload = {
      platform_instance: element('platform-instance').value,
      community_id: element('community').value,
      content_type: element('content-type').value
    };
    if (!notify('StartUpload', payload)) return;
    page.tried = true;
    setBusy(true);
    page.waiting = true;
    // The page cannot tell whether the host is signing in, checking the file or uploading it.
    showStatus('busy', 'Waiting for the host to share to ' + communityName(payload.community_id) +
      '. If it asks you to sign in, do so in its window.');
  }

  function changePlatform() {
    var select = element('platform-instance');
    var address = select.value;
    if (address === page.current.address) return;
    if (!notify('PlatformChange', { platform_instance: address })) {
      select.value = page.current.address;
      return;
    }
    setBusy(true);
    page.waiting = false;
    showStatus('busy', 'Opening the share page of ' + select.selectedOptions[0].textContent + '\u2026');
  }

  function cancelShare() {
    notify('CancelShare', {});
  }

  // The server's label of a content type, or the type itself.
  function typeLabel(type) {
    var labels = page && page.data.contentTypeLabels;
    var own = labels && Object.prototype.hasOwnProperty.call(labels, type) && typeof labels[type] === 'string';
    return own ? labels[type] : type;
  }

  // The host's answer: the new media item, or three empty values when it refused the share.
  function uploadDone(mediaId, communityId, contentType) {
    if (!page) return;
    page.waiting = false;
    mediaId = mediaId == null ? '' : String(mediaId);
    communityId = communityId == null ? '' : String(communityId);
    contentType = contentType == null ? '' : String(contentType);
    if (!mediaId) {
      setBusy(false);
      var reason = 'Nothing was shared: the host needs a server and a community.';
      showStatus('refused', reason + ' Pick both and share again.');
      notify('ContentCreated', { success: false, message: reason });
      return;
    }
    page.complete = false;
    setBusy(true);
    var what = contentType ? ' as ' + typeLabel(contentType) : '';
    showStatus('done', 'Shared to ' + communityName(communityId) + what + ':', {
      href: page.current.address + 'media/' + encodeURIComponent(mediaId),
      text: 'media ' + mediaId
    });
    notify('ContentCreated', { success: true, message: '' });
  }

  function start() {
    if (!element('share-form')) return;  // the script included by another page
    var data = readShareData();
    if (!data) {
      showStatus('refused', 'The page data is damaged; reload the page.');
      return;
    }
    data.instances = Array.isArray(data.instances) ? data.instances : [];
    data.communities = Array.isArray(data.communities) ? data.communities : [];
    data.contentTypes = Array.isArray(data.contentTypes) ? data.contentTypes : [];
    var current = data.instances.find(function (i) { return i.current; }) || { address: '' };
    page = {
      data: data,
      current: current,
      host: hostBinding() !== null,
      busy: false,
      waiting: false,  // for the host's answer to StartUpload
      unhandled: 0,    // notifications sent that the host has not yet said it is done with
      tried: false,
      complete: data.instances.length > 0 && data.communities.length > 0 && data.contentTypes.length > 0
    };

    addOptions(element('platform-instance'), data.instances.map(function (i) {
      return { value: i.address, label: i.name + ' \u2014 ' + i.address, selected: i.current };
    }));
    addOptions(element('community'), data.communities.map(function (c) {
      return { value: c.id, label: c.name ? c.name + ' (' + c.id + ')' : c.id };
    }));
    addOptions(element('content-type'), data.contentTypes.map(function (t) {
      return { value: t, label: typeLabel(t) };
    }));
    // A choice too long for its box can still be read whole, on hover.
    ['platform-instance', 'community', 'content-type'].forEach(function (id) {
      var select = element(id);
      var showWhole = function () { select.title = select.selectedOptions.length ? select.selectedOptions[0].textContent : ''; };
      select.addEventListener('change', showWhole);
      showWhole();
    });

    element('share-form').addEventListener('submit', startUpload);
    element('platform-instance').addEventListener('change', changePlatform);
    element('cancel').addEventListener('click', cancelShare);
    window.addEventListener('korhostnotificationhandled', notificationHandled);
    element('host-missing').hidden = page.host;
    if (page.host && !page.complete)
      showStatus('refused', 'This server has no community or content type configured; nothing can be shared.');
    setBusy(false);
  }

  window.uploadDone = uploadDone;
  // The encoding, for pages that check it against the host's decoding.
  window.korSharePage = { notificationText: notificationText };

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
