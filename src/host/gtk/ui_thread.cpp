/*
 * Queues closures as one-shot idle sources on the default main context; Neueste parks its work in
 * a slot that a queued closure later empties.
 */
#include "host/gtk/ui_thread.h"

#include <glib.h>

namespace orvel::host::gtk {

void im_ui_thread(std::function<void()> arbeit) {
  auto* kopie = new std::function<void()>(std::move(arbeit));
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer daten) -> gboolean {
        (*static_cast<std::function<void()>*>(daten))();
        return G_SOURCE_REMOVE;
      },
      kopie, [](gpointer daten) { delete static_cast<std::function<void()>*>(daten); });
}

void Neueste::im_ui_thread(std::function<void()> arbeit) {
  if (!ablage_.ablegen(std::move(arbeit))) return;
  // The queued closure captures this, so the object must outlive it.
  gtk::im_ui_thread([this] {
    if (auto jetzt = ablage_.abholen()) (*jetzt)();
  });
}

}  // namespace orvel::host::gtk
