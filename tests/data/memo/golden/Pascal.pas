program Golden;
// A small Pascal unit: both block comments, directives, strings.
{$mode objfpc}{$H+}
uses SysUtils;

{ A brace comment
  over two rows }
(* A parenthesis comment *)
type
  TPoint = record
    X, Y: Integer;
  end;

function Twice(const S: string): string;
var
  N: Int64;
begin
  N := $FF + 10 div 3 + 2.5e3;
  Result := S + 'it''s' + #13#10 + S;
  if (N > 0) and not False then
    WriteLn('done: ', N);
end;

begin
  Twice('x');
end.
{$IFDEF DEBUG} {$R+} {$ENDIF} (*$I+*) { plain comment }
