#!/usr/bin/env python3
"""Prints the evaluator's reference table: each expression evaluated by python3's own float
arithmetic and math module, translated name by name. Paste the output into
ExpressionEvaluator_test.cpp (kPythonReference). The translation is plain: "^" -> "**" (python's
power also binds tighter than * and / and groups to the right, and -2**2 is -4 there too)."""
import math, re

FUNCS = {
    'arccos': 'math.acos', 'arcsin': 'math.asin', 'arctan': 'math.atan', 'arccosh': 'math.acosh',
    'arcsinh': 'math.asinh', 'arctanh': 'math.atanh', 'cos': 'math.cos', 'sin': 'math.sin',
    'tan': 'math.tan', 'cosh': 'math.cosh', 'sinh': 'math.sinh', 'tanh': 'math.tanh',
    'exp': 'math.exp', 'ln': 'math.log', 'log10': 'math.log10', 'sqrt': 'math.sqrt', 'abs': 'abs',
    'ceil': 'math.ceil', 'floor': 'math.floor', 'trunc': 'math.trunc', 'round': 'round',
    'min': 'min', 'max': 'max', 'power': 'math.pow',
    'sqr': '(lambda x: x*x)', 'frac': '(lambda x: x - math.trunc(x))',
    'cosd': '(lambda x: math.cos(x*0.017453292519943295))',
    'sind': '(lambda x: math.sin(x*0.017453292519943295))',
    'tand': '(lambda x: math.tan(x*0.017453292519943295))',
    'arccosd': '(lambda x: math.acos(x)*57.29577951308232)',
    'arcsind': '(lambda x: math.asin(x)*57.29577951308232)',
    'arctand': '(lambda x: math.atan(x)*57.29577951308232)',
    'degtorad': '(lambda x: x*0.017453292519943295)', 'radtodeg': '(lambda x: x*57.29577951308232)',
    'gradtorad': '(lambda x: x*0.015707963267948967)', 'radtograd': '(lambda x: x*63.66197723675813)',
    'log2': '(lambda x: math.log(x)*1.4426950408889634)',
    'cosecant': '(lambda x: 1/math.sin(x))', 'secant': '(lambda x: 1/math.cos(x))',
    'cotan': '(lambda x: 1/math.tan(x))', 'pi': 'math.pi', 'e': 'math.e',
}

EXPRESSIONS = [
    '1+2*3', '(1+2)*3', '2*3^2', '2^3^2', '-2^2', '8/2/2', '10-4-3', '2^10', '2^0.5', '(-2)^3', '2^(-1)',
    '1/3', '2/3*3', '0.1+0.2', '0.1*3', '1.23456789012345678', '123456789012345678901', '0.000001*3',
    '7/2-3.5', '1-0.9', '100000000*100000000', '3.3*3', '1.1^10', '1.0001^10000', '10^-0+1',
    'sqrt(2)', 'sqr(1.1)', 'exp(1)', 'exp(-1)', 'ln(10)', 'log10(2)', 'log2(10)', 'log2(8)',
    'sin(1)', 'cos(1)', 'tan(1)', 'arcsin(0.5)', 'arccos(0.5)', 'arctan(2)', 'sinh(1)', 'cosh(1)', 'tanh(0.5)',
    'arcsinh(2)', 'arccosh(2)', 'arctanh(0.5)', 'sind(30)', 'cosd(60)', 'tand(45)', 'arcsind(0.5)',
    'arccosd(0.5)', 'arctand(1)', 'degtorad(90)', 'radtodeg(1)', 'gradtorad(100)', 'radtograd(1)',
    'cosecant(1)', 'secant(1)', 'cotan(1)', 'abs(-2.5)', 'ceil(2.1)', 'ceil(-2.1)', 'floor(-2.5)',
    'floor(2.9)', 'trunc(-2.7)', 'round(2.5)', 'round(3.5)', 'round(-2.5)', 'round(0.5)', 'frac(2.75)',
    'frac(-2.5)', 'min(3,-4)', 'max(3,-4)', 'power(2,10)', 'power(2.5,1.5)', 'power(-2,3)', 'power(9,0.5)',
    'pi*2^2', '2*pi', 'e^2', 'ceil(3000000000.5)', 'floor(-3000000000.5)', 'trunc(1.5*10^20)',
    'round(12345678901234567890)', 'sin(pi)', 'cos(pi/2)', '((((1+2))))*((3))', '1+2+3+4+5+6+7+8+9+10',
    '2^2^2^2', '1/0', '0/0', 'sqrt(-1)', 'ln(0)', 'ln(-1)', 'arccos(2)', '(-8)^(1/3)',
    'power(-8,1/3)', '0^(-1)', 'cotan(0)', '10^400', 'exp(1000)', '-3*2', '+4', '-(-3)', '5.', '3. 5', 'Sin (0)', 'SIN(0)', 'exp(700)', '2^1023*2-2^1023',
]

def translate(expr):
    def name(m):
        word = m.group(0)
        key = word.lower()
        return FUNCS.get(key, word)
    text = re.sub(r'[A-Za-z][A-Za-z0-9]*', name, expr).replace('^', '**')
    text = re.sub(r'(\d)\. (\d)', r'\1.\2', text)
    # Every number a double, as the evaluator reads it (python would keep whole numbers exact).
    return re.sub(r'(?<![A-Za-z0-9.])(\d+\.?\d*)', r"float('\1')", text)

if __name__ == '__main__':
  for expr in EXPRESSIONS:
      try:
          value = float(eval(translate(expr)))
          print('    {u"%s", %s, ""},' % (expr, value.hex()))
      except Exception as error:  # noqa: BLE001
          print('    {u"%s", 0, "%s"},' % (expr, type(error).__name__))
