#pragma once

// The maker's compression library, in place of its outside copy: Init is
// called once at program start and needs no matching shutdown. Returns 0.
int QrnCompressionInit();
