#pragma once

// 0 for the pin groups of pulse (speed) inputs, 5, 12, 13, 15, 26 and 30, -1
// for every other group: the pins factory makes speed pins for those.
int IsSpeedPinGroup(int pinGroupId);
