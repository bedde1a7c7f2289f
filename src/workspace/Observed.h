#pragma once

#include <utility>

// One observed value of a QObject: its owner's change signal is emitted only when a write really changes the
// value under the value's own equality (records compare every field), so views never redraw for a write of
// what they already show.
template <typename Owner, typename T>
class Observed {
public:
    using ChangeSignal = void (Owner::*)();

    Observed(Owner *owner, ChangeSignal changed, T initial = T())
        : m_owner(owner)
        , m_changed(changed)
        , m_value(std::move(initial))
    {
    }
    Observed(const Observed &) = delete;
    Observed &operator=(const Observed &) = delete;

    const T &get() const { return m_value; }

    void set(T value)
    {
        if (setQuietly(std::move(value)))
            (m_owner->*m_changed)();
    }

    // Stores the value without the change signal, for a change that the owner tells of with a narrower signal
    // of its own: most of those who follow the value care only for the parts that stayed as they were. Whether
    // the value changed.
    bool setQuietly(T value)
    {
        if (m_value == value)
            return false;
        m_value = std::move(value);
        return true;
    }

    // Changes a copy and stores it, so a change that leaves the value as it was tells no one.
    template <typename Change>
    void update(Change &&change)
    {
        T changed = m_value;
        std::forward<Change>(change)(changed);
        set(std::move(changed));
    }

private:
    Owner *m_owner;
    ChangeSignal m_changed;
    T m_value;
};
