#include "platform/TaskbarHandler.h"

#include "platform/Forms.h"

TTaskbarHandler::TTaskbarHandler(TComponent *AOwner) : TComponent(AOwner) {}

TTaskbarHandler::~TTaskbarHandler()
{
    // SetTaskbarHandler takes the form out of the list.
    while (!FForms.empty())
        FForms.back()->SetTaskbarHandler(nullptr);
}
