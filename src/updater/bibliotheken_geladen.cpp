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
    Curl c{};
// Each field is bound to the function of its own name.
#define CURL_BINDEN(feld) b.binden(c.feld, "curl_" #feld)
    CURL_BINDEN(global_init);
    CURL_BINDEN(easy_init);
    CURL_BINDEN(easy_cleanup);
    CURL_BINDEN(easy_setopt);
    CURL_BINDEN(easy_perform);
    CURL_BINDEN(easy_getinfo);
    CURL_BINDEN(easy_strerror);
    CURL_BINDEN(slist_append);
    CURL_BINDEN(slist_free_all);
#undef CURL_BINDEN
    return b.ergebnis(c);
  }();
  return zeiger(geladen);
}

std::expected<const Zip*, std::string> zip() {
  static const std::expected<Zip, std::string> geladen = [] {
    Bibliothek b(ORVEL_ZIP_SONAME);
    Zip z{};
#define ZIP_BINDEN(feld) b.binden(z.feld, "zip_" #feld)
    ZIP_BINDEN(error_init);
    ZIP_BINDEN(error_fini);
    ZIP_BINDEN(error_strerror);
    ZIP_BINDEN(source_buffer_create);
    ZIP_BINDEN(source_free);
    ZIP_BINDEN(open_from_source);
    ZIP_BINDEN(discard);
    ZIP_BINDEN(strerror);
    ZIP_BINDEN(get_num_entries);
    ZIP_BINDEN(stat_index);
    ZIP_BINDEN(fopen_index);
    ZIP_BINDEN(fread);
    ZIP_BINDEN(fclose);
    ZIP_BINDEN(file_strerror);
#undef ZIP_BINDEN
    return b.ergebnis(z);
  }();
  return zeiger(geladen);
}

}  // namespace orvel::updater
