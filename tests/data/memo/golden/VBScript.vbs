' A small VBScript unit: procedures, strings, numbers.
Option Explicit

Dim items, total, name
name = "say ""hi"""
total = &H1F + 10 * 2.5

Function Twice(ByVal text)
  Twice = text & text
End Function

Sub Show(items)
  Dim i
  For i = LBound(items) To UBound(items)
    If IsNull(items(i)) Or items(i) = "" Then
      MsgBox "empty", vbOKOnly  ' trailing comment
    Else
      WScript.Echo Twice(items(i)) & vbCrLf
    End If
  Next
End Sub

Call Show(Array("a", "b", Nothing))
