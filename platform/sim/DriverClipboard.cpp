#include "platform/sim/Driver.h"

#include "platform/ProcessInfo.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "platform/sim/InputWorld.h"
#include "platform/sim/DropWorld.h"
#include "platform/sim/SimRowDrag.h"

namespace sim {

std::vector<Driver::Drop> Driver::drops() const {
  std::vector<Drop> out;
  for (const auto& dropped : DropWorld::shared().drops()) out.push_back(Drop{dropped.targetPid, dropped.data});
  return out;
}

bool Driver::dragTableRow(platform::Point from, platform::Point to) {
  auto drag = beginRowDrag(desktop_, from);
  return drag && endRowDrag(desktop_, *drag, to);
}

}  // namespace sim
