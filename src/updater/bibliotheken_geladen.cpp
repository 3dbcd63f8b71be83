// Linux: the libraries are opened at the first call. The names are the
// sonames the program was built against; a system without them fails the
// update check with the loader's reason, and the window works on.
#include <dlfcn.h>

#include "updater/bibliotheken.h"

namespace orvel::updater {
namespace {

class Bibliothek {
 public:
  explicit Bibliothek(const char* soname) : soname_(soname) {
    griff_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!griff_) fehler_ = ::dlerror();
  }

  template <class F>
  void binden(F*& ziel, const char* name) {
    ziel = nullptr;
    if (!griff_) return;
    ziel = reinterpret_cast<F*>(::dlsym(griff_, name));
    if (!ziel && fehler_.empty()) fehler_ = std::string(soname_) + ": no symbol " + name;
  }

  template <class T>
  std::expected<T, std::string> ergebnis(T werte) const {
    if (!fehler_.empty()) return std::unexpected(fehler_);
    return werte;
  }

 private:
  const char* soname_;
  void* griff_ = nullptr;  // never closed: the functions stay in use
  std::string fehler_;
};

template <class T>
std::expected<const T*, std::string> zeiger(const std::expected<T, std::string>& geladen) {
  if (!geladen) return std::unexpected(geladen.error());
  return &*geladen;
}

}  // namespace

std::expected<const Curl*, std::string> curl() {
  static const std::expected<Curl, std::string> geladen = [] {
    Bibliothek b(ORVEL_CURL_SONAME);
    Curl c;
    b.binden(c.global_init, "curl_global_init");
    b.binden(c.easy_init, "curl_easy_init");
    b.binden(c.easy_cleanup, "curl_easy_cleanup");
    b.binden(c.easy_setopt, "curl_easy_setopt");
    b.binden(c.easy_perform, "curl_easy_perform");
    b.binden(c.easy_getinfo, "curl_easy_getinfo");
    b.binden(c.easy_strerror, "curl_easy_strerror");
    b.binden(c.slist_append, "curl_slist_append");
    b.binden(c.slist_free_all, "curl_slist_free_all");
    return b.ergebnis(c);
  }();
  return zeiger(geladen);
}

std::expected<const Zip*, std::string> zip() {
  static const std::expected<Zip, std::string> geladen = [] {
    Bibliothek b(ORVEL_ZIP_SONAME);
    Zip z;
    b.binden(z.error_init, "zip_error_init");
    b.binden(z.error_fini, "zip_error_fini");
    b.binden(z.error_strerror, "zip_error_strerror");
    b.binden(z.source_buffer_create, "zip_source_buffer_create");
    b.binden(z.source_free, "zip_source_free");
    b.binden(z.open_from_source, "zip_open_from_source");
    b.binden(z.discard, "zip_discard");
    b.binden(z.strerror, "zip_strerror");
    b.binden(z.get_num_entries, "zip_get_num_entries");
    b.binden(z.stat_index, "zip_stat_index");
    b.binden(z.fopen_index, "zip_fopen_index");
    b.binden(z.fread, "zip_fread");
    b.binden(z.fclose, "zip_fclose");
    b.binden(z.file_strerror, "zip_file_strerror");
    return b.ergebnis(z);
  }();
  return zeiger(geladen);
}

}  // namespace orvel::updater
