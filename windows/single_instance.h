// SPDX-License-Identifier: GPL-3.0-or-later
// The one stored pointer behind a window class's single instance, cleared when the window ends so
// that the class-wide accessor builds a new one next time.
#pragma once

namespace tarvodex::windows {

template <typename Window> class SingleInstance {
public:
    // The existing window without building one, or nullptr.
    static Window* existing() { return current; }

protected:
    SingleInstance() = default;
    ~SingleInstance() { current = nullptr; }

    // Builds the window and remembers it.
    static Window* Build() {
        current = new Window();
        return current;
    }

private:
    static inline Window* current = nullptr;
};

} // namespace tarvodex::windows
