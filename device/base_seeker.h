#pragma once

// A visitor that stops the walk once it has found what it looks for.
class CBaseSeeker {
public:
    virtual ~CBaseSeeker() = default;
    virtual bool Found() const = 0;
};
