#pragma once
// The identities of the control, chosen once and never changed: host pages
// create the control by its class id, and hosts bind to its interfaces by
// their ids. A test pins them.

#include "platform/com/ComBase.h"

// The type library "Ledgerly" ("Ledgerly Library").
inline const TGUID LIBID_Ledgerly{0x8AD61560, 0x6BE7, 0x4071, 0x8C, 0xF6, 0xE4, 0x2F, 0xAA, 0xDF, 0x34, 0x51};
// The dispatch interface ILedgerly ("Dispatch interface for LedgerlyX Control").
inline const TGUID IID_ILedgerly{0x229E4915, 0x70F3, 0x48C9, 0xB7, 0x7A, 0xF8, 0x02, 0x4C, 0xF6, 0xBF, 0x6C};
// The event interface ILedgerlyEvents ("Events interface for Ledgerly Control").
inline const TGUID DIID_ILedgerlyEvents{0x54FD47D8, 0xF586, 0x4437, 0xAF, 0xC1, 0xFB, 0x40, 0xD1, 0x9F, 0x01, 0xFA};
// The class LedgerlyX.
inline const TGUID CLASS_LedgerlyX{0x8E41E058, 0x855B, 0x4472, 0xA1, 0xD8, 0xEF, 0x56, 0x2E, 0x98, 0x19, 0x0E};

// How the control's window behaves in its container (acts like a label, a
// simple frame) and its toolbox picture, as registered.
inline constexpr unsigned LedgerlyMiscStatus = 0x12000;
inline constexpr int LedgerlyToolboxBitmap = 1;
