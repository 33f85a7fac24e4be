<%@ Page Language="C#" AutoEventWireup="true" CodeBehind="Default.aspx.cs" %>
<!DOCTYPE html>
<html>
<head runat="server">
  <title>Orders &amp; totals</title>
  <style>
    .total { font-weight: bold; color: #c00; }
  </style>
</head>
<body>
  <%-- a server comment
       over two rows --%>
  <!-- a client comment -->
  <form id="form1" runat="server">
    <asp:Label ID="Total" runat="server" Text='<%# Eval("Total") %>' />
    <% if (Orders.Count > 0) { %>
      <p>Orders: <%= Orders.Count %> at <%: DateTime.Now %></p>
    <% } else { var msg = "none \"yet\""; } %>
  </form>
</body>
</html>
