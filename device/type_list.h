#pragma once

namespace qrn {

// A compile-time list of types, read head first; CNullType ends it.
struct CNullType {};

template <class Head, class Tail>
struct CTypeList {
    using HeadType = Head;
    using TailType = Tail;
};

} // namespace qrn
