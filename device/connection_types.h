#pragma once

// The kinds of PC-to-device connection, by their stored numbers; a device
// kind's traits list the ones its devices can be reached by.
enum eCONNECTION_TYPES {
    CONNECTION_TYPE_CAN = 0,      // "CAN (via Quarn QCB)"
    CONNECTION_TYPE_USB = 1,      // "USB or Secondary CAN"
    CONNECTION_TYPE_SERIAL = 2,   // "Serial"
    CONNECTION_TYPE_IP = 3,       // "IP (Ethernet)"
};
