// The Windows host beneath the window: folders, opener, worker threads, the
// program's own path and arguments, the single-instance guard. The WebView2
// window builds on it.
#pragma once

#include <memory>

#include "host/app.h"
#include "host/aufruf.h"
#include "host/win/einzelinstanz.h"

namespace orvel::host::win {

class Anwendung : public App {
 public:
  Anwendung();
  ~Anwendung() override;

  void befehle_setzen(Befehlsempfaenger empfaenger) { befehle_ = std::move(empfaenger); }

  // Second start: hands over to the running shell; true means this process
  // ends now with exit code 0.
  bool an_laufende_uebergeben();

  std::expected<std::filesystem::path, std::string> daten_ordner() const override;
  std::expected<std::filesystem::path, std::string> log_ordner() const override;
  std::expected<std::filesystem::path, std::string> download_ordner() const override;
  std::expected<void, std::string> oeffnen(std::string_view url) override;
  std::expected<void, std::string> fenster_bauen(const FensterBauplan& plan) override;
  void skript_ausfuehren(std::string_view label, std::string skript) override;
  void status_ausfuehren(std::string_view label, std::string skript) override;
  std::expected<void, std::string> aufgabe_starten(std::function<void()> aufgabe) override;
  std::filesystem::path programm_datei() const override { return programm_; }
  std::vector<std::string> argumente() const override { return argumente_; }
  std::vector<std::string> proxies(const std::string& url) const override;
  std::expected<void, std::string> neu_starten() override;
  // The program file stays in place while it runs: an installer replaces it
  // only after this process has ended.
  std::expected<Lauf, std::string> selbst_ausfuehren(
      const std::vector<std::string>& argumente, std::chrono::milliseconds grenze) const override {
    return lauf_abwarten(programm_, argumente, grenze);
  }
  void vor_dem_ende() const override;

 private:
  std::filesystem::path programm_;
  std::vector<std::string> argumente_;
  std::unique_ptr<Einzelinstanz> einzelinstanz_;
  Befehlsempfaenger befehle_;
  std::unique_ptr<class Fenster> fenster_;
};

}  // namespace orvel::host::win
