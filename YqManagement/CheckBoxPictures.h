// The skin's two check-box pictures that the device lists and their
// headers draw.
#pragma once

#include <QPixmap>

namespace CheckBoxPictures {

QPixmap checked();
QPixmap unchecked();

} // namespace CheckBoxPictures
