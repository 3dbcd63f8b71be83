// The web engine's context: where it keeps its data, how it serves the
// built-in pages, which test certificate it trusts.
#include <konfiguration.h>
#include <startseite.h>
#include <vorposten.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "host/datei.h"
#include "host/gtk/innen.h"
#include "host/xdg_ordner.h"

namespace orvel::host::gtk {
namespace {

namespace fs = std::filesystem;

void eigene_seite(WebKitURISchemeRequest* anfrage, gpointer daten) {
  const std::string pfad = webkit_uri_scheme_request_get_path(anfrage);
  const std::string host = [&] {
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(anfrage), G_URI_FLAGS_NONE, nullptr);
    std::string h = uri && g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    if (uri) g_uri_unref(uri);
    return h;
  }();
  if (host != "localhost" || (pfad != "/index.html" && pfad != "/")) {
    GError* fehler = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Nicht gefunden");
    webkit_uri_scheme_request_finish_error(anfrage, fehler);
    g_error_free(fehler);
    return;
  }
  const std::string_view seite = eingebettet::startseite;
  GPtr<GInputStream> strom(g_memory_input_stream_new_from_data(
      seite.data(), static_cast<gssize>(seite.size()), nullptr));
  GPtr<WebKitURISchemeResponse> antwort(
      webkit_uri_scheme_response_new(strom.get(), static_cast<gint64>(seite.size())));
  // Without the charset, page-initiated navigations encode queries as
  // windows-1252.
  webkit_uri_scheme_response_set_content_type(antwort.get(), "text/html; charset=utf-8");
  // The engine opens this connection while the page asks the shell where to
  // go: the page's probe then finds it ready, and the dashboard too.
  if (const std::string link =
          std::exchange(static_cast<Anwendung::Innen*>(daten)->vorverbindung, "");
      !link.empty()) {
    SoupMessageHeaders* kopf = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(kopf, "Content-Type", "text/html; charset=utf-8");
    soup_message_headers_append(kopf, "Link", link.c_str());
    webkit_uri_scheme_response_set_http_headers(antwort.get(), kopf);  // takes the headers
  }
  webkit_uri_scheme_request_finish_with_response(anfrage, antwort.get());
}

// The web processes' outpost (webprozess/) in a folder of its own, for the
// engine loads every module it finds there: the one installed beside the
// program, if it is this program's; else one written to the cache, rewritten
// only when this program carries another. The engine hands the folder to its
// web processes as text, and maps the module as code: a folder whose name is
// not UTF-8, or on a file system mounted noexec, will not do. Without the
// outpost the window still never shows a foreign page: page calls go through
// the door's script message handler (tuer.cpp), and main-frame navigations
// are decided at their response.
std::expected<fs::path, std::string> vorposten_ordner(const std::string& programm,
                                                      const fs::path& cache) {
  const auto tauglich = [](const fs::path& ordner) -> std::expected<void, std::string> {
    if (!g_utf8_validate(ordner.c_str(), -1, nullptr))
      return std::unexpected("der Pfad ist kein UTF-8");
    if (!code_ausfuehrbar(ordner)) return std::unexpected("noexec oder unlesbar");
    return {};
  };
  const auto ist_unserer = [](const fs::path& datei) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(datei, ec)) &&
           fs::file_size(datei, ec) == eingebettet::vorposten.size() &&
           ganz_lesen(datei, eingebettet::vorposten.size()).value_or("") == eingebettet::vorposten;
  };
  constexpr const char* name = "orvel-vorposten.so";

  if (!programm.empty()) {
    const fs::path installiert = fs::path(programm).parent_path().parent_path() / "lib" /
                                 std::string(konfiguration::kennung) / "vorposten";
    if (ist_unserer(installiert / name) && tauglich(installiert)) return installiert;
  }
  const fs::path ordner = cache / "vorposten";
  if (auto ok = ordner_anlegen(ordner); !ok)
    return std::unexpected(ordner.string() + ": " + ok.error());
  std::error_code ec;
  fs::permissions(ordner, fs::perms::owner_all, ec);
  if (auto ok = tauglich(ordner); !ok) return std::unexpected(ordner.string() + ": " + ok.error());
  if (!ist_unserer(ordner / name)) {
    if (auto ok = atomar_schreiben(ordner / name, eingebettet::vorposten, 0700); !ok)
      return std::unexpected(ok.error());
  }
  return ordner;
}

// The outpost's folder, once the engine knows it; none without the outpost.
std::optional<fs::path> vorposten_bereitstellen(WebKitWebContext* kontext,
                                                const std::string& programm,
                                                const fs::path& cache) {
  const auto ordner = vorposten_ordner(programm, cache);
  if (!ordner) {
    g_printerr(
        "Orvel Dashboard: der Vorposten der Webprozesse fehlt (%s); Seitenaufrufe gehen über "
        "die Ersatztür, Navigationen prüft das Fenster erst bei der Antwort.\n",
        ordner.error().c_str());
    return std::nullopt;
  }
  webkit_web_context_set_web_extensions_directory(kontext, ordner->c_str());
  return *ordner;
}

}  // namespace

std::expected<GPtr<WebKitWebContext>, std::string> kontext_bauen(Anwendung::Innen& innen,
                                                                 Sandkastenprobe& probe) {
  const auto lokal = lokaler_ordner(konfiguration::kennung);
  if (!lokal) return std::unexpected(lokal.error());
  const char* cache_basis = g_get_user_cache_dir();
  const fs::path cache = fs::path(cache_basis) / std::string(konfiguration::kennung);
  std::error_code ec;
  fs::create_directories(*lokal, ec);

  const std::string daten = (*lokal / "webview").string();
  GPtr<WebKitWebsiteDataManager> verwalter(webkit_website_data_manager_new(
      "base-data-directory", daten.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  GPtr<WebKitWebContext> kontext(webkit_web_context_new_with_website_data_manager(verwalter.get()));
  const auto vorposten = vorposten_bereitstellen(kontext.get(), innen.programm, cache);
  sandkasten_einschalten(kontext.get(), vorposten ? vorposten->c_str() : nullptr, probe);

  // Stay signed in to the dashboard across starts.
  const std::string kekse = (*lokal / "webview" / "cookies.sqlite").string();
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(kontext.get()),
                                               kekse.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

  const std::string schema(konfiguration::inhalt_schema);
  webkit_web_context_register_uri_scheme(kontext.get(), schema.c_str(), eigene_seite, &innen,
                                         nullptr);
  WebKitSecurityManager* sicherheit = webkit_web_context_get_security_manager(kontext.get());
  webkit_security_manager_register_uri_scheme_as_secure(sicherheit, schema.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(sicherheit, schema.c_str());

  if (!konfiguration::test_zertifikat_pem.empty()) {
    GError* fehler = nullptr;
    const std::string pem(konfiguration::test_zertifikat_pem);
    GPtr<GTlsCertificate> zertifikat(g_tls_certificate_new_from_pem(pem.c_str(), -1, &fehler));
    if (!zertifikat) {
      std::string text = fehler ? fehler->message : "ungültiges Zertifikat";
      g_clear_error(&fehler);
      return std::unexpected("Testzertifikat: " + text);
    }
    for (std::string_view host : konfiguration::test_zertifikat_hosts)
      webkit_web_context_allow_tls_certificate_for_host(kontext.get(), zertifikat.get(),
                                                        std::string(host).c_str());
    innen.test_zertifikat = std::move(zertifikat);
  }
  return kontext;
}

bool zertifikat_erneut_erlauben(Anwendung::Innen& innen, const char* uri,
                                GTlsCertificate* zertifikat) {
  if (!innen.test_zertifikat || !zertifikat || !uri ||
      !g_tls_certificate_is_same(zertifikat, innen.test_zertifikat.get()))
    return false;
  GUri* teile = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  const std::string host = teile && g_uri_get_host(teile) ? g_uri_get_host(teile) : "";
  if (teile) g_uri_unref(teile);
  for (std::string_view erlaubt : konfiguration::test_zertifikat_hosts) {
    if (host != erlaubt) continue;
    webkit_web_context_allow_tls_certificate_for_host(innen.kontext.get(), zertifikat,
                                                      host.c_str());
    return true;
  }
  return false;
}

}  // namespace orvel::host::gtk
