// The user's zoom, as a browser keeps it: the same steps on every system,
// chosen with the keys and the wheel, kept per origin of the pages shown
// (zoom.json in the roaming data folder). The shell itself never picks a
// level: a page nobody zoomed is at 100 %.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace orvel::host {

inline constexpr double zoom_normal = 1.0;
inline constexpr double zoom_kleinste = 0.5, zoom_groesste = 3.0;

enum class ZoomSchritt { keiner, groesser, kleiner, normal };

// The keys that zoom, as each system names them.
enum class ZoomTaste { andere, plus, gleich, minus, null, block_plus, block_minus, block_null };

// What a key does with Ctrl held (Shift allowed: "+" needs it on many
// layouts) and Alt not: in with plus, = or the keypad's plus, out with
// minus or the keypad's minus, back to 100 % with 0.
ZoomSchritt zoom_schritt(ZoomTaste taste, bool strg, bool alt);

// The next step from `jetzt` in that direction, within 50 % to 300 %;
// 100 % for `normal`; `jetzt` when there is no further step.
double zoom_nach(double jetzt, ZoomSchritt schritt);

// A level some other way came to (the engine's own wheel zoom), within
// the steps' range.
double zoom_begrenzt(double stufe);

// "scheme://host[:port]" of an address, lower case; "" for one without a
// host (about:blank, data:) or with a user name, which keep no level.
std::string zoom_ursprung(std::string_view url);

// Origin → level; only levels other than 100 %.
using ZoomTabelle = std::map<std::string, double, std::less<>>;

// A usable file gives its table, entries out of range or of the wrong kind
// left out; anything else gives an empty one.
ZoomTabelle zoom_tabelle_lesen(std::string_view json_text);
std::string zoom_tabelle_schreiben(const ZoomTabelle& tabelle);

// The level for the page at `url`.
double zoom_fuer(const ZoomTabelle& tabelle, std::string_view url);
// Sets the level of the page's origin; false when nothing changed.
bool zoom_merken(ZoomTabelle& tabelle, std::string_view url, double stufe);

// The file in `ordner`: read (missing or unreadable: empty), and replaced
// atomically; failures of writing are dropped, as the level is only a
// convenience.
ZoomTabelle zoom_laden(const std::filesystem::path& ordner);
void zoom_sichern(const std::filesystem::path& ordner, const ZoomTabelle& tabelle);

}  // namespace orvel::host
