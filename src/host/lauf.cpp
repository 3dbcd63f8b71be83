/*
 * Words the timeout error: 2000 ms reads "2 s", while 1500 ms stays "1500 ms".
 */
#include "host/lauf.h"

namespace orvel::host {

std::string nicht_beendet(std::chrono::milliseconds grenze) {
  const auto ms = grenze.count();
  return "it had not ended within " +
         (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms");
}

}  // namespace orvel::host
