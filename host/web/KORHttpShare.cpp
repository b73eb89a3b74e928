/*
 * Sets up one libcurl share for the process and makes easy handles attached to it, so their
 * transfers use common cookies, DNS results, TLS sessions and connections. libcurl calls Lock and
 * Unlock around its use of this data, and each kind has its own mutex.
 */
#include "host/web/KORHttpShare.h"

#include <mutex>

namespace {

struct Share {
  std::mutex locks[CURL_LOCK_DATA_LAST];
  CURLSH* handle = nullptr;

  Share() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    handle = curl_share_init();
    curl_share_setopt(handle, CURLSHOPT_LOCKFUNC, &Lock);
    curl_share_setopt(handle, CURLSHOPT_UNLOCKFUNC, &Unlock);
    curl_share_setopt(handle, CURLSHOPT_USERDATA, this);
    curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  }

  // The kind of access is ignored, so readers take the mutex exclusively too.
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    if (data >= 0 && data < CURL_LOCK_DATA_LAST) static_cast<Share*>(user)->locks[data].lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* user) {
    if (data >= 0 && data < CURL_LOCK_DATA_LAST) static_cast<Share*>(user)->locks[data].unlock();
  }
};

}  // namespace

CURLSH* KORHttpShare::Handle() {
  // Never cleaned up: transfers of worker threads and of static destructors may use it to the end.
  static Share* share = new Share;
  return share->handle;
}

CURL* KORHttpShare::NewEasyHandle() {
  // Fetched first because creating the share runs curl_global_init, which has to come before
  // curl_easy_init.
  CURLSH* share = Handle();
  CURL* easy = curl_easy_init();
  if (!easy) return nullptr;
  curl_easy_setopt(easy, CURLOPT_SHARE, share);
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // cookie engine on, nothing read from disk
  return easy;
}
