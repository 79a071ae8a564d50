#pragma once
// Finding a page's controls from a test.

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

// The child widget of `root` with this object name: pages keep their controls
// to themselves, tests find them as a user finds them, by name. A missing one
// fails the test.
template <class T>
T* Child(const QObject* root, const char* name) {
    T* child = root ? root->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!child)
        throw std::runtime_error(std::string("no child widget named ") + name);
    return child;
}
