#pragma once

// The busy cursor for the life of this object: shown at construction and restored at
// destruction, however the command that holds it ends.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
