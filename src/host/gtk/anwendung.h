// The GTK 3 + WebKitGTK 4.1 host: one process, one main loop, the window
// `main` and the door through which its pages call the shell.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/app.h"
#include "host/aufruf.h"

namespace orvel::host::gtk {

using host::Befehlsantwort;
using host::Befehlsempfaenger;
using Einrichtung = std::function<std::expected<void, std::string>(App& app)>;

class Anwendung final : public App {
 public:
  Anwendung(int argc, char** argv);
  ~Anwendung() override;

  void befehle_setzen(Befehlsempfaenger empfaenger);
  void einrichtung_setzen(Einrichtung einrichtung);

  // The single-instance guard, before anything else: true when another shell
  // of this user runs and has been handed this start; end with exit code 0.
  bool an_laufende_uebergeben();

  // Connects to the display and prepares the web engine; the error is the
  // description for the fatal start message.
  std::expected<void, std::string> bauen();
  // Runs the setup step once the loop is ready, then the loop until the
  // window closes. Returns the exit code.
  int laufen();

  std::expected<std::filesystem::path, std::string> daten_ordner() const override;
  std::expected<std::filesystem::path, std::string> log_ordner() const override;
  std::expected<std::filesystem::path, std::string> download_ordner() const override;
  std::expected<void, std::string> oeffnen(std::string_view url) override;
  std::expected<void, std::string> neu_starten() override;
  std::expected<void, std::string> fenster_bauen(const FensterBauplan& plan) override;
  void skript_ausfuehren(std::string_view label, std::string skript) override;
  void status_ausfuehren(std::string_view label, std::string skript) override;
  std::expected<void, std::string> aufgabe_starten(std::function<void()> aufgabe) override;
  std::filesystem::path programm_datei() const override;
  std::expected<Lauf, std::string> selbst_ausfuehren(
      const std::vector<std::string>& argumente, std::chrono::milliseconds grenze) const override;
  std::vector<std::string> proxies(const std::string& url) const override;
  std::vector<std::string> argumente() const override;

  struct Innen;

 private:
  std::unique_ptr<Innen> innen_;
};

}  // namespace orvel::host::gtk
