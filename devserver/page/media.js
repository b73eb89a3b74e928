// The media pages of the development community: arrival times in the reader's local form, and for
// product files (".kvmd") the structure tree and a 3D view drawn with three.js from the structure
// the server reads out of the file (/media/<id>/structure).
(function () {
  'use strict';

  var MAX_DEPTH = 64;  // a reference that (wrongly) contains itself must not recurse forever
  // A small file can describe a huge product (instances of instances): the preview places at
  // most this much and says so when it stops short.
  var LIMITS = { treeEntries: 2000, placedParts: 20000, triangles: 5000000 };

  // What one preview has placed so far, against LIMITS.
  function budget() {
    return {
      treeEntries: 0, placedParts: 0, triangles: 0, short: false,
      take: function (what, amount) {
        if (this[what] + amount > LIMITS[what]) {
          this.short = true;
          return false;
        }
        this[what] += amount;
        return true;
      }
    };
  }

  function shortNotice() {
    return 'The preview stops short: it shows at most ' + LIMITS.treeEntries.toLocaleString('en') +
      ' entries of the structure, ' + LIMITS.placedParts.toLocaleString('en') + ' placed parts and ' +
      LIMITS.triangles.toLocaleString('en') + ' triangles, and this product has more.';
  }
  var PALETTE = [0x4f7cc9, 0xd08b3e, 0x5aa469, 0xb85c8c, 0x7a6fc7, 0xc9b24f, 0x4fb0b8, 0x9a9a9a];

  function showLocalTimes() {
    document.querySelectorAll('time[datetime]').forEach(function (t) {
      var when = new Date(t.getAttribute('datetime'));
      if (isNaN(when.getTime())) return;
      t.title = t.getAttribute('datetime');
      t.textContent = when.toLocaleString();
    });
  }

  function text(tag, className, content) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    e.textContent = content;
    return e;
  }

  function fetchStructure(address) {
    return fetch(address).then(function (answer) {
      return answer.json().then(function (body) {
        if (!answer.ok || body.error) throw new Error(body.error || 'The server could not read the file.');
        return body;
      });
    });
  }

  function referenceMap(structure) {
    var refs = new Map();
    structure.references.forEach(function (r) { refs.set(r.id, r); });
    return refs;
  }

  // The product tree: each reference with its type and mesh size, its instances below it.
  function treeOf(structure, spent) {
    var refs = referenceMap(structure);
    function item(label, id, path) {
      var li = document.createElement('li');
      var ref = refs.get(id);
      li.appendChild(text('span', 'name', label));
      if (!ref) {
        li.appendChild(text('span', 'error', ' (missing reference ' + id + ')'));
        return li;
      }
      if (ref.type) li.appendChild(text('span', 'kind', ' ' + ref.type));
      if (ref.attributes.length) li.title = ref.attributes.map(function (a) { return a[0] + ': ' + a[1]; }).join('\n');
      if (ref.mesh) li.appendChild(text('span', 'mesh', ' ' + ref.mesh.triangles.toLocaleString() + ' triangles'));
      if (path.has(id) || path.size >= MAX_DEPTH) {
        li.appendChild(text('span', 'error', ' (contains itself)'));
        return li;
      }
      if (ref.instances.length) {
        path.add(id);
        var ul = document.createElement('ul');
        ref.instances.every(function (i) {
          if (!spent.take('treeEntries', 1)) return false;
          ul.appendChild(item((i.name || i.id) + ' \u2192 ' + (refs.has(i.reference) ? refs.get(i.reference).name : i.reference),
                              i.reference, path));
          return true;
        });
        path.delete(id);
        li.appendChild(ul);
      }
      return li;
    }
    var ul = document.createElement('ul');
    structure.roots.every(function (id) {
      if (!spent.take('treeEntries', 1)) return false;
      ul.appendChild(item(refs.has(id) ? refs.get(id).name || id : id, id, new Set()));
      return true;
    });
    return ul;
  }

  // The product as a three.js scene: one geometry per reference, placed once per instance.
  function sceneOf(structure, spent) {
    var THREE = window.THREE;
    var refs = referenceMap(structure);
    var geometries = new Map();
    var materials = new Map();
    function meshOf(ref) {
      if (!geometries.has(ref.id)) {
        var g = new THREE.BufferGeometry();
        g.setAttribute('position', new THREE.Float32BufferAttribute(ref.mesh.positions, 3));
        g.setIndex(new THREE.BufferAttribute(new Uint32Array(ref.mesh.indices), 1));
        g.computeVertexNormals();
        geometries.set(ref.id, g);
        materials.set(ref.id, new THREE.MeshStandardMaterial({
          color: PALETTE[materials.size % PALETTE.length], roughness: 0.65, metalness: 0.1, side: THREE.DoubleSide
        }));
      }
      return new THREE.Mesh(geometries.get(ref.id), materials.get(ref.id));
    }
    function objectOf(id, path) {
      var group = new THREE.Group();
      var ref = refs.get(id);
      if (!ref || path.has(id) || path.size >= MAX_DEPTH) return group;
      path.add(id);
      if (ref.mesh && ref.mesh.triangles > 0 && spent.take('triangles', ref.mesh.triangles)) group.add(meshOf(ref));
      ref.instances.every(function (i) {
        if (!spent.take('placedParts', 1)) return false;
        var child = objectOf(i.reference, path);
        child.position.fromArray(i.position);
        var r = i.rotation;  // row-major; files written before rotations have none
        if (r && r.length === 9)
          child.quaternion.setFromRotationMatrix(new THREE.Matrix4().set(
            r[0], r[1], r[2], 0, r[3], r[4], r[5], 0, r[6], r[7], r[8], 0, 0, 0, 0, 1));
        if (typeof i.scale === 'number' && i.scale !== 1) child.scale.setScalar(i.scale);  // negative: mirrored
        group.add(child);
        return true;
      });
      path.delete(id);
      return group;
    }
    var scene = new THREE.Scene();
    scene.background = new THREE.Color(0xeef1f6);
    structure.roots.every(function (id) {
      if (!spent.take('placedParts', 1)) return false;
      scene.add(objectOf(id, new Set()));
      return true;
    });
    scene.add(new THREE.HemisphereLight(0xffffff, 0x8090a0, 0.9));
    return scene;
  }

  // A camera that sees the whole product from the side, a little above and ahead, with a light
  // from its side. Products stand on their XY plane with Z up, as CAD models do.
  function cameraFor(scene, aspect) {
    var THREE = window.THREE;
    var box = new THREE.Box3().setFromObject(scene);
    var center = box.isEmpty() ? new THREE.Vector3() : box.getCenter(new THREE.Vector3());
    var size = box.isEmpty() ? 1 : Math.max(box.getSize(new THREE.Vector3()).length(), 1e-6);
    var camera = new THREE.PerspectiveCamera(35, aspect, size / 100, size * 100);
    camera.up.set(0, 0, 1);
    camera.position.copy(center).add(new THREE.Vector3(0.45, -1.0, 0.4).normalize().multiplyScalar(size * 1.25));
    camera.lookAt(center);
    var light = new THREE.DirectionalLight(0xffffff, 0.8);
    light.position.set(1, 3, 2);
    camera.add(light);
    scene.add(camera);
    return { camera: camera, center: center };
  }

  function makeRenderer(canvas) {
    try {
      return new window.THREE.WebGLRenderer({ canvas: canvas, antialias: true, preserveDrawingBuffer: true });
    } catch (e) {
      return null;
    }
  }

  function showPreview(section) {
    var tree = section.querySelector('.tree');
    var canvas = section.querySelector('canvas');
    var status = section.querySelector('.preview-status');
    fetchStructure(section.dataset.structure).then(function (structure) {
      var spentOnTree = budget();
      tree.appendChild(treeOf(structure, spentOnTree));
      var sayIfShort = function (spent) {
        if (!spent.short) return;
        section.dataset.short = 'yes';
        status.textContent = shortNotice();
      };
      sayIfShort(spentOnTree);
      if (!window.THREE || !canvas) {
        section.dataset.state = 'tree';
        return;
      }
      var renderer = makeRenderer(canvas);
      if (!renderer) {
        status.textContent = 'This browser cannot draw 3D (WebGL is off); the structure is shown alone.' +
          (spentOnTree.short ? ' ' + shortNotice() : '');
        section.dataset.state = 'tree';
        return;
      }
      renderer.setPixelRatio(window.devicePixelRatio || 1);
      renderer.setSize(canvas.clientWidth, canvas.clientHeight, false);
      var spentOnScene = budget();
      var scene = sceneOf(structure, spentOnScene);
      sayIfShort(spentOnScene);
      var view = cameraFor(scene, canvas.clientWidth / Math.max(canvas.clientHeight, 1));
      var draw = function () { renderer.render(scene, view.camera); };
      if (window.THREE.OrbitControls) {
        var controls = new window.THREE.OrbitControls(view.camera, canvas);
        controls.target.copy(view.center);
        controls.update();
        controls.addEventListener('change', draw);
      }
      draw();
      section.dataset.state = 'drawn';
    }).catch(function (error) {
      status.textContent = 'No preview: ' + error.message;
      status.className = 'preview-status error';
      section.dataset.state = 'error';
    });
  }

  // Listing thumbnails of product files, drawn one after the other by one shared renderer from
  // the server's small summary of each file.
  function showModelThumbnails() {
    var images = Array.prototype.slice.call(document.querySelectorAll('img.model-thumb[data-structure]'));
    if (!images.length || !window.THREE) return;
    var canvas = document.createElement('canvas');
    canvas.width = 192;
    canvas.height = 144;
    var renderer = makeRenderer(canvas);
    if (!renderer) return;
    renderer.setSize(192, 144, false);
    images.reduce(function (previous, img) {
      return previous.then(function () {
        return fetchStructure(img.dataset.structure).then(function (structure) {
          var scene = sceneOf(structure, budget());
          renderer.render(scene, cameraFor(scene, 192 / 144).camera);
          img.src = canvas.toDataURL('image/png');
        }).catch(function () { img.alt = 'no preview'; });
      });
    }, Promise.resolve());
  }

  function start() {
    showLocalTimes();
    document.querySelectorAll('section.preview[data-structure]').forEach(showPreview);
    showModelThumbnails();
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
