/*
 * Creates and destroys the analysis here, where unique_ptr sees its complete type.
 */
#include "sdk/PZUFDocument.h"

#include "sdk/PZUFUnpackAnalize.h"

PZUFDocument::PZUFDocument() : m_analysis(std::make_unique<PZUFUnpackAnalize>()) {}
PZUFDocument::~PZUFDocument() = default;
