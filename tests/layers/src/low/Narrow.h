#pragma once
// The narrow face of the lower library, which the upper one may include.
