// The version of a program or export file, as its Header says, and the conventions of the
// platform that changed from one version to the next, so that a converted file reads as if
// the platform of its version had written it.
#pragma once

#include "xml/document.h"

namespace tavelin {

// From version 13000 on the platform stores a block's EndBlock and EndBlockSegment as the
// closing line's FlowIsn (its task line number + 1); before, as the task line number itself.
inline constexpr int kFlowIsnBlockEndsVersion = 13000;
// From version 14000 on the platform no longer writes _DspTemplate and _HeaderPosition in a
// logic unit, nor an empty PublicObject (comp "-1", no obj) in an Event.
inline constexpr int kLeanUnitsVersion = 14000;

// What EndBlock and EndBlockSegment of a BLOCK count: the closing line's task line number
// (lines of all units counted from 1), or its FlowIsn (counted from 2).
enum class BlockEndScheme { TaskLineNumber, FlowIsn };

// The integer before any "." in the `val` of the root's Header/Version ("14120.00" is
// 14120); 0 when there is none or it is no number.
int ReadFileVersion(xml::Node documentRoot);

BlockEndScheme BlockEndSchemeOfVersion(int fileVersion);

// The number stored for a closing line at `taskLineNumber` under `scheme`; 0 (no closing line)
// stays 0.
int StoredBlockEnd(BlockEndScheme scheme, int taskLineNumber);

// Whether files of the version carry _DspTemplate and _HeaderPosition in a logic unit.
bool WritesUnitDisplayProperties(int fileVersion);
// Whether files of the version carry an empty PublicObject (comp "-1", no obj) in an Event
// that names no public object.
bool WritesEmptyPublicObject(int fileVersion);

}  // namespace tavelin
