#pragma once
// The version of the player's module. The control reports it as its Version
// member; the form gives it to the panel, which writes it into every saved
// answer state and shows it in the About box.
inline constexpr const char *LedgerlyFileVersion = "4.6.4.0";
