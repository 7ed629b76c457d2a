#pragma once

// What a configuration document hands out when asked for a configuration
// tree: the caller owns the tree and deletes it through this base, whatever
// the document's device traits.
class CConfigTreeBase {
public:
    virtual ~CConfigTreeBase() = default;
};
