// How many times each expression of the program is referred to.
#pragma once

#include <string_view>
#include <vector>

namespace tavelin {

struct ReadingContext;

// Rebuilds Expression_Usages from the program tables: every reference made by task
// properties, I/O files, expressions (ExpCalc), logic units, operations, controls and SQL
// arguments. In export mode the index is left empty.
void BuildExpressionIndex(const ReadingContext& context);

// The expression numbers that a text refers to through ExpCalc('n,...'EXP), in order.
std::vector<int> ParseExpCalc(std::string_view expressionText);

}  // namespace tavelin
