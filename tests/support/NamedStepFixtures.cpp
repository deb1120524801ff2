#include "tests/support/NamedStepFixtures.h"

#include <IFSelect_ReturnStatus.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <QFile>

namespace velto::test {

bool writeNamedPartsStep(const QString& path, const std::vector<std::pair<QString, TopoDS_Shape>>& parts)
{
    Handle(TDocStd_Document) document;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
    const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    for (const auto& [name, shape] : parts) {
        const TDF_Label label = shapes->AddShape(shape, Standard_False);
        const std::u16string text = name.toStdU16String();
        TDataStd_Name::Set(label, TCollection_ExtendedString(reinterpret_cast<Standard_ExtString>(text.c_str())));
    }
    STEPCAFControl_Writer writer;
    writer.SetNameMode(Standard_True);
    if (!writer.Transfer(document, STEPControl_AsIs))
        return false;
    const bool ok = writer.Write(QFile::encodeName(path).constData()) == IFSelect_RetDone;
    XCAFApp_Application::GetApplication()->Close(document);
    return ok;
}

} // namespace velto::test
