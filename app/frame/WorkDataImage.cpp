/*
 * Maps platforms 0 to 3 onto their zero-initialised blocks in WorkDataImage; any other number gets
 * an empty view.
 */
#include "WorkDataImage.h"

workdata::Blocks WorkDataImage{};

ByteView WorkDataBlock(int platform) {
    switch (platform) {
    case 0: return ByteView(WorkDataImage.Pci);
    case 1: return ByteView(WorkDataImage.Nwio);
    case 2: return ByteView(WorkDataImage.Rtex);
    case 3: return ByteView(WorkDataImage.Mech);
    default: return ByteView();
    }
}
