// The library's only entry point: the host creates an OrvConfig and calls Init.
#ifndef ORVCONFIG_H
#define ORVCONFIG_H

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
    bool Init(char* address, int port, char* user, char* password, void* parent);

private:
    OrvConsole* m_console;
};

#endif
