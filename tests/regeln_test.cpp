#include "regeln/regeln.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platzhalter.h"
#include "regeln/unicode.h"
#include "test_app.h"

namespace orvel::regeln {
namespace {

using test::mit_werten;

struct AdressFall {
  std::string eingabe;   // with {D} and {B}
  std::string erwartet;  // URL, or the message
  bool ok;
};

const std::string leer = "Bitte die Firmenadresse eingeben, zum Beispiel {B}.{D}";
std::string aussen(std::string_view host) {
  return "Nur Adressen unter {D} sind möglich — „" + std::string(host) + "“ gehört nicht dazu.";
}
std::string label(std::string_view host) {
  return "„" + std::string(host) + "“ ist keine gültige Firmenadresse. Beispiel: {B}.{D}";
}

TEST(FirmenUrl, Tabelle) {
  const std::vector<AdressFall> faelle = {
      {"", leer, false},
      {"   \t\n", leer, false},
      {"\u00a0\u3000\u2028", leer, false},
      {"  {B}  ", "https://{B}.{D}", true},
      {"ACME", "https://acme.{D}", true},
      {"\u3000acme\u00a0", "https://acme.{D}", true},
      {"acme.{D}", "https://acme.{D}", true},
      {"ACME.{D}", "https://acme.{D}", true},
      {"https://acme.{D}", "https://acme.{D}", true},
      {"HTTP://acme.{D}/pfad?x=1#f", "https://acme.{D}", true},
      {"acme.{D}:8443/login", "https://acme.{D}", true},
      {"acme.{D}...", "https://acme.{D}", true},
      {"acme...", "https://acme.{D}", true},
      {"acme#frag", "https://acme.{D}", true},
      {"a--b", "https://a--b.{D}", true},
      {"xn--mller-kva", "https://xn--mller-kva.{D}", true},
      {"ftp://acme.{D}", "https://ftp.{D}", true},
      {"https://", label(".{D}"), false},
      {"http://", label(".{D}"), false},
      {"{D}", aussen("{D}"), false},
      {".{D}", label(".{D}"), false},
      {"acme.{D}.evil.com", aussen("acme.{D}.evil.com"), false},
      {"acme{D}", aussen("acme{D}"), false},  // the label glued to the domain
      {"https://acme{D}/x", aussen("acme{D}"), false},
      {"evil.com", aussen("evil.com"), false},
      {"www.acme.{D}", label("www.acme.{D}"), false},
      {"-acme", label("-acme.{D}"), false},
      {"acme-", label("acme-.{D}"), false},
      {"müller", label("müller.{D}"), false},
      {"MÜLLER", label("müller.{D}"), false},
      {"a_b", label("a_b.{D}"), false},
      {"a b", label("a b.{D}"), false},
      {"user@acme", label("user@acme.{D}"), false},
      {"user@acme.{D}", label("user@acme.{D}"), false},
      // Full lower-case mapping with context: the final capital sigma.
      {"ΟΔΟΣ", label("οδος.{D}"), false},
  };
  for (const auto& f : faelle) {
    const auto ergebnis = firmen_url(mit_werten(f.eingabe));
    SCOPED_TRACE(f.eingabe);
    ASSERT_EQ(ergebnis.has_value(), f.ok);
    EXPECT_EQ(f.ok ? *ergebnis : ergebnis.error(), mit_werten(f.erwartet));
  }
}

TEST(FirmenUrl, KeinUtf8WirdMitDerLabelMeldungAbgelehnt) {
  const std::vector<std::pair<std::string, std::string>> faelle = {
      {"acme\xff", label("acme\uFFFD.{D}")},
      {"\xc3", label("\uFFFD.{D}")},
      {"acme/\xff",
       label("acme.{D}")},  // the bad byte is cut off, the input is refused all the same
      {"\xed\xa0\x80.{D}", label("\uFFFD\uFFFD\uFFFD.{D}")},  // an encoded surrogate
      {std::string("ac\0me", 5), label(std::string("ac\0me.{D}", 9))},
  };
  for (const auto& [eingabe, meldung] : faelle) {
    const auto ergebnis = firmen_url(mit_werten(eingabe));
    ASSERT_FALSE(ergebnis.has_value());
    EXPECT_EQ(ergebnis.error(), mit_werten(meldung));
  }
}

TEST(FirmenUrl, JedeBytefolgeBekommtEineAntwort) {
  // Every URL produced is one the window admits, whatever bytes came in.
  std::string eingabe;
  unsigned zustand = 12345;
  for (int i = 0; i < 20000; ++i) {
    zustand = zustand * 1103515245 + 12345;
    eingabe.assign(zustand % 24, '\0');
    for (char& c : eingabe) {
      zustand = zustand * 1103515245 + 12345;
      c = static_cast<char>(zustand >> 16);
    }
    const auto ergebnis = firmen_url(eingabe);
    if (ergebnis) {
      EXPECT_TRUE(bleibt_in_app(*ergebnis));
    }
  }
}

struct NavFall {
  std::string url;
  bool in_app;
  bool nach_aussen;
};

TEST(Navigation, Tabelle) {
  const std::vector<NavFall> faelle = {
      {"https://{B}.{D}/", true, true},
      {"https://{B}.{D}:8443/", true, true},
      {" \t https://{B}.{D}/ \u3000", true, true},
      {"https://a.b.{D}/tief", true, true},
      {"http://{B}.{D}/", false, true},
      {"https://{D}/", false, true},
      {"https://.{D}/", false, true},
      {"https://{B}.{D}.evil.com/", false, true},
      {"https://evil.com/?ziel=x.{D}", false, true},
      {"https://evil.com/#x.{D}", false, true},
      {"https://evil.com/x.{D}", false, true},
      {"HTTPS://{B}.{D}/", false, false},
      {"orvel://localhost/index.html", true, false},
      {"http://orvel.localhost/index.html", true, true},
      {"https://orvel.localhost", true, true},
      {"https://orvel.localhost?x", true, true},
      {"https://orvel.localhost#x", true, true},
      {"https://orvel.localhostevil.com/", false, true},
      {"http://orvel.localhost.evil.com/", false, true},
      {"about:blank", true, false},
      {"blob:https://{B}.{D}/1234", true, false},
      {"blob:orvel://localhost/1234", true, false},
      {"blob:https://orvel.localhost/1234", true, false},
      {"blob:https://www.fremd.de/1234", false, false},
      {"blob:http://{B}.{D}/1234", false, false},
      {"blob:null/1234", false, false},
      {"blob:blob:https://{B}.{D}/1234", false, false},
      {"blob:data:text/html,x", false, false},
      {"data:text/html,hallo", false, false},
      {"data:text/html,https://{B}.{D}/", false, false},
      {"mailto:info@{D}", false, true},
      {"tel:+49301234", false, true},
      {"file:///etc/passwd", false, false},
      {"javascript:alert(1)", false, false},
      {"ftp://{B}.{D}/", false, false},
      {"", false, false},
      {" \n\u3000", false, false},
      // Addresses that try to look like a company host.
      {"https://{B}{D}/", false, true},
      {"https://user@{B}.{D}/", true, true},
      {"https://user:pass@{B}.{D}/", false, true},
      {"https://{B}.{D}@evil.com/", false, true},
      {"https://xn--mller-kva.{D}/", true, true},
      {"https://{B}.{D}\xff/", false, true},
  };
  for (const auto& f : faelle) {
    const std::string url = mit_werten(f.url);
    SCOPED_TRACE(url);
    EXPECT_EQ(bleibt_in_app(url), f.in_app);
    EXPECT_EQ(darf_nach_aussen(url), f.nach_aussen);
  }
}

class DownloadZiel : public ::testing::Test {
 protected:
  void belegen(const std::string& name) { test::schreiben(ordner / name, "x"); }
  // Names as UTF-8 on every system.
  std::string ziel(std::string_view vorschlag) {
    const auto pfad = download_ziel(ordner, host::pfad_aus_text(vorschlag));
    EXPECT_EQ(pfad.parent_path(), ordner);
    return host::pfad_text(pfad.filename());
  }
  test::TempOrdner tmp;
  std::filesystem::path ordner = tmp.pfad();
};

TEST_F(DownloadZiel, FreierNameBleibt) {
  EXPECT_EQ(ziel("/tmp/irgendwo/bericht.pdf"), "bericht.pdf");
  EXPECT_EQ(ziel("  bericht.pdf \u00a0"), "bericht.pdf");
  EXPECT_EQ(ziel("   "), "download");
  EXPECT_EQ(ziel(""), "download");
  EXPECT_EQ(ziel("/tmp/ordner/"), "download");
#ifndef _WIN32  // a Windows file name is UTF-16 and never holds stray bytes
  EXPECT_EQ(ziel("name\xff.txt"), "name\uFFFD.txt");
#endif
}

TEST_F(DownloadZiel, PunktNamenBleibenImOrdner) {
  for (const char* vorschlag : {".", "..", "/a/b/..", " .. ", "/a/."})
    EXPECT_EQ(ziel(vorschlag), "download") << vorschlag;
  belegen("download");
  EXPECT_EQ(ziel(".."), "download (2)");
}

TEST_F(DownloadZiel, BelegteNamenWerdenGezaehlt) {
  belegen("bericht.pdf");
  belegen("bericht (2).pdf");
  EXPECT_EQ(ziel("bericht.pdf"), "bericht (3).pdf");

  belegen("archiv.tar.gz");
  EXPECT_EQ(ziel("archiv.tar.gz"), "archiv.tar (2).gz");
  belegen(".env");
  EXPECT_EQ(ziel(".env"), ".env (2)");
  belegen("liste");
  EXPECT_EQ(ziel("liste"), "liste (2)");

  std::filesystem::create_directory(ordner / "export.csv");
  EXPECT_EQ(ziel("export.csv"), "export (2).csv");

#ifndef _WIN32
  std::filesystem::create_symlink(ordner / "gibt-es-nicht", ordner / "link.txt");
  EXPECT_EQ(ziel("link.txt"), "link (2).txt");
#endif
}

// The engine writes a download under its name plus a suffix of its own: a
// name near the file system's 255 bytes must be cut, or it cannot be saved.
TEST_F(DownloadZiel, LangeNamenWerdenGekuerztUndBehaltenIhreEndung) {
  const std::string lang = std::string(250, 'a') + ".pdf";
  const std::string erster = ziel(lang);
  EXPECT_LE(erster.size(), 239u);
  EXPECT_EQ(erster, std::string(235, 'a') + ".pdf");
  belegen(erster);
  const std::string zweiter = ziel(lang);
  EXPECT_EQ(zweiter, std::string(231, 'a') + " (2).pdf");

  // Cut at a character boundary, never inside one.
  std::string umlaute;
  for (int i = 0; i < 130; ++i) umlaute += "\u00e4";
  const std::string gekuerzt = ziel(umlaute + ".txt");
  EXPECT_LE(gekuerzt.size(), 239u);
  EXPECT_TRUE(gekuerzt.ends_with(".txt"));
  EXPECT_TRUE(unicode::ist_utf8(gekuerzt));

  // An "extension" that is most of the name is cut like any other text.
  EXPECT_EQ(ziel("a." + std::string(300, 'x')), "a." + std::string(237, 'x'));
  EXPECT_EQ(ziel(std::string(300, 'y')), std::string(239, 'y'));
}

TEST_F(DownloadZiel, NachAllenNummernDieProzessnummer) {
  belegen("voll.txt");
  for (int n = 2; n <= 999; ++n) belegen("voll (" + std::to_string(n) + ").txt");
  EXPECT_EQ(ziel("voll.txt"), "voll (" + std::to_string(::getpid()) + ").txt");
}

}  // namespace
}  // namespace orvel::regeln
