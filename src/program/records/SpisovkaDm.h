#pragma once
// A query data module for one records call, freed on every way out of the scope.
#include "program/startup/dm.h"

class TSpisovkaDm
{
public:
    TSpisovkaDm() : dm(new TdmZpFrame(nullptr)) {}
    ~TSpisovkaDm()
    {
        try {
            DMCloseFreeAndNil(dm);
        } catch (...) {
        }
    }
    TSpisovkaDm(const TSpisovkaDm &) = delete;
    TSpisovkaDm &operator=(const TSpisovkaDm &) = delete;
    TdmZpFrame *dm;
};
