/*
 * Replaces a secret by wiping and freeing the old buffer before the new one is allocated, so the
 * text assigned must not point into the held secret.
 */
#include "secrets/SecretText.h"

#include <cstring>

void SecretText::assign(const char* text)
{
    clear();
    if (!text)
        return;
    m_size = std::strlen(text) + 1;
    m_text = new char[m_size];
    std::memcpy(m_text, text, m_size);
}

void SecretText::clear()
{
    if (m_text)
        wipe(m_text, m_size);
    delete[] m_text;
    // Nulling both members makes a second clear(), such as the destructor's, harmless.
    m_text = nullptr;
    m_size = 0;
}

void SecretText::wipe(void* p, size_t n)
{
    volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
    while (n--)
        *v++ = 0;
}
