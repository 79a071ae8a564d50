#pragma once
// The four 16 by 16 status pictures of the status bar, drawn in code.
// Index 0 port open, 1 port closed, 2 device linked, 3 device not linked.

#include <QPixmap>

enum StatusPictureIndex {
    kPicPortOpen = 0,
    kPicPortClosed = 1,
    kPicDeviceLinked = 2,
    kPicDeviceUnlinked = 3
};

// The picture of an index 0..3; a null pixmap for any other (-1 = none).
QPixmap StatusPicture(int index);

// The program's own picture of a door station (splash and window icon).
QPixmap DoorStationPicture(int size);
