#pragma once
// A value set for the life of a scope and put back however the scope ends.
template <typename T>
class Setting {
public:
    Setting(T& at, T value) : m_at(at), m_old(at) { m_at = value; }
    ~Setting() { m_at = m_old; }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

private:
    T& m_at;
    T m_old;
};
