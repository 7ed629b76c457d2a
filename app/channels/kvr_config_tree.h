#pragma once

// The channel windows and the shell's dialogs work only on KVR documents, so
// the configuration tree they hold is that device kind's.
template <class Dev>
class CDeviceConfigTree;
template <class Dev>
class RQVChannel;
template <class Dev>
class RQVSystem;
struct Dev_WFT;
using CKvrConfigTree = CDeviceConfigTree<Dev_WFT>;
using RQVChannelOfKvr = RQVChannel<Dev_WFT>;
using RQVSystemOfKvr = RQVSystem<Dev_WFT>;
