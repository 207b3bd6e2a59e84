/*
 * Marks the two depth fields as left by a read and tests whether both still are.
 */
#include "imaging/io/iewritedepth.h"

#include "imaging/io/ioparams.h"

void IENoteReadDepth(TIOParamsVals& params) {
  params.BitsPerSample.MarkFromRead();
  params.SamplesPerPixel.MarkFromRead();
}

bool IEDepthInheritedFromRead(const TIOParamsVals& params) {
  return params.BitsPerSample.FromRead() && params.SamplesPerPixel.FromRead();
}
