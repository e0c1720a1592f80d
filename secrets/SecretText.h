// A NUL-terminated secret (a password) in one heap buffer of its own: never shared, never
// copied, and wiped, in a way the optimiser cannot drop, when replaced or destroyed.
#ifndef SECRETTEXT_H
#define SECRETTEXT_H

#include <cstddef>

class SecretText
{
public:
    SecretText() = default;
    explicit SecretText(const char* text) { assign(text); }
    ~SecretText() { clear(); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    // Null text: a null secret.
    void assign(const char* text);
    void clear();
    // Null when the secret is null.
    const char* get() const { return m_text; }

    // Zeroes n bytes at p; the stores are volatile, so they are kept even right before a free.
    static void wipe(void* p, size_t n);

private:
    char* m_text = nullptr;
    size_t m_size = 0; // bytes of m_text, its NUL included
};

#endif
