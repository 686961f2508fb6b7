#pragma once
// The whole of the lower library, which the upper one refuses.
