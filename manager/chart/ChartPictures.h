#pragma once
// The chart editor's pictures, drawn by this program (nothing to lose from an installation):
// the six 16 x 16 pictures of the tree, the apply button's icon and the two-frame edit-mode
// indicator that the build writes to "image/mail.bmp". GUI thread (QPixmap); the indicator
// strip is a QImage and may be drawn without an application object.

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "manager/chart/ChartNode.h"

namespace orvane::manager {

QPixmap chartPixmap(ChartImage image, int size = 16);
// An icon with `normal` and, in the selected state, `selected`.
QIcon chartIcon(ChartImage normal, ChartImage selected);
// The apply button's icon: a check mark on a disk.
QIcon applyIcon();

// The edit-mode indicator: two equal frames side by side (a closed envelope with a lit lamp,
// then the lamp dark), each `frame` pixels square.
QImage indicatorStrip(int frame = 24);

}  // namespace orvane::manager
