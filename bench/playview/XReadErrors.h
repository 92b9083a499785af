// The X error handler of the pixel watches: a window read before it is
// mapped, or after it is gone, fails; that is an answer, not an error to
// end the program on. Other errors go to the handler before it.
#pragma once

class XReadErrors {
public:
    // Installs the handler once for the process; later calls do nothing.
    static void ignore();
};
