#pragma once

// The Windows font names the windows ask for ("細明體", "標楷體", "宋體") mapped to the CJK fonts of this
// system, so that they draw in a face of the same style. Safe to call more than once.
void installFontSubstitutions();
