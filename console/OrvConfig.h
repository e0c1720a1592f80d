// The library's only entry point: the host creates an OrvConfig and calls Init.
#ifndef ORVCONFIG_H
#define ORVCONFIG_H

#include "OrvConfigVersion.h"

#include <cstdlib>

#define ORVCONFIG_EXPORT __attribute__((visibility("default")))

class OrvConsole;

class ORVCONFIG_EXPORT OrvConfig
{
public:
    OrvConfig();
    ~OrvConfig();
    // Both objects then share one console; the host destroys only one of them.
    OrvConfig& operator=(const OrvConfig& other);

    // Opens the console for the recorder at address:port and returns when it is closed.
    // Unless the host has installed a translator for the console's texts, the first Init
    // installs the library's own for the application's locale (QLocale()).
    bool Init(char* address, int port, char* user, char* password, void* parent);

    // For a host that manages languages itself: no Init of this process installs the library's
    // translator. The same as setting ORVCONFIG_NO_TRANSLATOR=1 in the environment, which this
    // does; call it before Init and before other threads start.
    static void KeepHostTranslators() { ::setenv("ORVCONFIG_NO_TRANSLATOR", "1", 1); }

private:
    OrvConsole* m_console;
};

#endif
