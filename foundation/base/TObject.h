#pragma once
// Common base of objects that travel in the object slot of a string list or
// another untyped holder; callers find the real class with dynamic_cast.

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    virtual ~TObject();
};
