#pragma once
// The small pictures of a female and a male member in the install dialog's list, drawn by the
// program itself (nothing read from disk). GUI thread only.

#include <QIcon>

namespace orvane::manager {

QIcon memberIcon(bool female);

}  // namespace orvane::manager
