#pragma once
// The node states and the attach and add modes that the items model and the tree view share.

enum TZpNodeAttachMode { anamAdd, anamAddFirst, anamAddChild, anamAddChildFirst, anamInsert, anamInsertBefore, anamInsertAfter };
// For callers; the items model's own operations do not use it.
enum TZpAddMode { aamAddFirst, aamAdd, aamInsert };
// The items model keeps only ansExpanded; the tree view's nodes report all of them.
enum TZpNodeState { ansCut, ansDropHilited, ansFocused, ansSelected, ansExpanded };
