#pragma once

// Exit codes of signctl, as documented in --help and the README.
enum CtlExit : int {
    ExitDone = 0,
    ExitUsage = 2,
    ExitNoCard = 3,      // card not found, or not connected in time
    ExitRefused = 4,     // the card refused the send or reported an exception
    ExitConversion = 5,  // a program file or material could not be converted
    ExitLink = 6,        // the link failed (port in use, device missing, line lost)
};
