#pragma once
// Holds the analysis of the package opened through PackageZUF::Open; the package queries are
// answered from it.
#include <memory>

class PZUFUnpackAnalize;

class PZUFDocument {
 public:
  PZUFDocument();
  virtual ~PZUFDocument();
  PZUFDocument(const PZUFDocument&) = delete;
  PZUFDocument& operator=(const PZUFDocument&) = delete;

  PZUFUnpackAnalize& GetAnalysis() { return *m_analysis; }
  const PZUFUnpackAnalize& GetAnalysis() const { return *m_analysis; }

 private:
  std::unique_ptr<PZUFUnpackAnalize> m_analysis;
};
