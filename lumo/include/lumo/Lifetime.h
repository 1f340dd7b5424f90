#pragma once
#include <memory>

// Handlers may delete the very object whose routing called them (a menu closing its
// window from a click, an edit removing itself when it loses the focus). Routing code
// takes a LifeWatch before it calls out and checks it after every call: once the watched
// object has ended, the caller touches nothing of it and returns.
namespace Lumo {

class LifeWatch;

// Embedded in the watched object. End() marks it over (at destruction, or earlier when
// the object is taken out of use and only waits to be freed); Renew() starts a new life
// that old watches do not see.
class Lifetime {
public:
    Lifetime() : m_token(std::make_shared<char>()) {}
    ~Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    void End() { m_token.reset(); }
    void Renew() { m_token = std::make_shared<char>(); }
    bool IsOver() const { return !m_token; }

private:
    friend class LifeWatch;
    std::shared_ptr<char> m_token;
};

// A check that outlives the object it watches. Cheap to copy; safe from any thread.
class LifeWatch {
public:
    LifeWatch() = default;
    explicit LifeWatch(const Lifetime& life) : m_token(life.m_token) {}
    bool Alive() const { return !m_token.expired(); }
    explicit operator bool() const { return Alive(); }

private:
    std::weak_ptr<char> m_token;
};

} // namespace Lumo
