/*
 * Maps pin groups by fixed cases; a match gives 0, so a bare truth test reads inverted.
 */
#include "device/speed_pin_group.h"

int IsSpeedPinGroup(int pinGroupId)
{
    switch (pinGroupId) {
    case 5:
    case 12:
    case 13:
    case 15:
    case 26:
    case 30:
        return 0;
    default:
        return -1;
    }
}
